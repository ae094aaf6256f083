# seriaktar_layer(TARGET FOLDER [SOURCES ...] [LINKS ...]): one layer of the program, a folder of the
# project built as one library. Its headers are included as "FOLDER/name.h" by the layer itself and
# by the targets that link it, and by no others: the include root each layer hands on is a folder of
# the build that holds nothing but a link to FOLDER. An include of a layer that a target does not
# link therefore fails to compile, so the direction of the layers is the build's to enforce.
function(seriaktar_layer target folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
