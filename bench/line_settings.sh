# Sourced by the scripts that run transfers on the line simulator: the names of its settings.
# simulator_options SETTING: the simulator's options for one setting: "plain" (or "clean"): none;
# "stall-MS" (a pause of MS ms after 2 % of the characters) or "stall-MS-F" (after a share F of
# them); "noise-P" (a bit flipped in a character with chance P); "slip-P" (a character lost or
# doubled with chance P); "damage-N-F" (after a share F of the characters, the next N each with a
# bit flipped); "burst-MS" (characters handed on every MS ms); "weak-BAUD" (a cable that garbles
# characters sent faster than BAUD). False, with the names on stderr, for any other.
simulator_options() {
  case $1 in
    plain | clean) echo "" ;;
    stall-*-*) local pause=${1#stall-}; echo "--stall-ms ${pause%%-*} --stall-share ${pause#*-}" ;;
    stall-*) echo "--stall-ms ${1#stall-} --stall-share 0.02" ;;
    noise-*) echo "--noise ${1#noise-}" ;;
    slip-*) echo "--slip ${1#slip-}" ;;
    damage-*-*) local burst=${1#damage-}; echo "--damage-burst ${burst%%-*} --damage-share ${burst#*-}" ;;
    burst-*) echo "--burst-ms ${1#burst-}" ;;
    weak-*) echo "--max-clean-baud ${1#weak-}" ;;
    *) echo "bilinmeyen hat ayarı '$1' (plain, stall-MS, stall-MS-F, noise-P, slip-P, damage-N-F, burst-MS ya da weak-BAUD olmalı)" >&2; return 1 ;;
  esac
}
