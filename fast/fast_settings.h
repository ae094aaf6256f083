#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "fast/fast_time.h"
#include "ports/serial_link.h"

inline constexpr int kBitsPerCharacter = 10;  // 8N1

// How one end runs the fast mode; the payload limits and the peer's keepalive come from the offers.
struct FastSettings {
  int charactersPerSecond = kDefaultPortBaud / kBitsPerCharacter;
  std::size_t maxPayload = 2048;      // the longest payload this end accepts, as its offer says
  std::size_t peerMaxPayload = 2048;  // the longest payload the peer accepts, from its offer
  std::size_t windowBytes = 8192;     // payload bytes sent and not yet acknowledged, at most
  std::size_t lowWater = 32;          // the next frame is written when the port holds no more unsent
  Duration keepaliveEvery = std::chrono::seconds(1);
  // Only a peer that promised keepalives in its offer counts as gone when it falls silent.
  bool peerKeepsAlive = true;
  Duration peerGoneAfter = std::chrono::seconds(5);
  // Only a peer that said so in its offer tells what became of each file it receives; a sender acts
  // on what it tells only then.
  bool peerReportsOutcomes = false;
  // File data go compressed only to a peer that said in its offer that it takes them; this end says
  // so when `takesCompressed`, and refuses compressed data otherwise.
  bool takesCompressed = true;
  bool peerTakesCompressed = false;
  // Files are announced for resuming, with their dates, and a transfer's cancel is told, only between
  // two ends that both say so in their offers; toward another end a cancel shows in what the program
  // already sends: a close that ends the file short, or a file not stored.
  bool resumes = true;
  bool peerResumes = false;
  // The line rate may be raised from `lineRate` (baud; 0: it cannot change) up to `highestRate`
  // when the peer may too; the end with the larger `rateTiebreak` proposes.
  int lineRate = 0;
  int highestRate = 0;
  std::uint32_t rateTiebreak = 0;
  // This end reports the damage it measures and adds parity to its data frames as the peer reports;
  // false: it does neither, and drops the peer's reports unread, as an end without correction does.
  bool corrects = true;
  // A data frame that arrived damaged is put right by parity sent afterwards, a repair, only between
  // two ends of version 2, which this end is when `repairs`.
  bool repairs = true;
  bool peerRepairs = false;
};
