# SPDX-License-Identifier: MIT
# The files every plugin bundle carries in its resource folder: the marker by which the editor
# finds that folder, the editor's bitmaps (drawn at build time by tools/make-artwork) and the
# manual (typeset at build time from manual/). resources/ and manual/ build them; a bundle copies
# them with subra_copy_resources.

set(SUBRA_RESOURCE_MARKER ${PROJECT_SOURCE_DIR}/resources/dummy.txt)

set(SUBRA_ARTWORK_DIR ${PROJECT_BINARY_DIR}/resources/img)
set(SUBRA_ARTWORK_NAMES
  background.png blue-knob.png blue-knob-small.png blue-knob-4.png textfield.png
  checkbox.png logo-anim.png plugname.png help-button.png)
set(SUBRA_ARTWORK_FILES "")
foreach(name ${SUBRA_ARTWORK_NAMES})
  list(APPEND SUBRA_ARTWORK_FILES ${SUBRA_ARTWORK_DIR}/${name})
endforeach()

set(SUBRA_MANUAL_PDF ${PROJECT_BINARY_DIR}/manual/ZT-Subra_manual-EN.pdf)

# Everything a bundle's resource folder holds; the target subra_bundle_resources builds it.
set(SUBRA_BUNDLE_RESOURCES ${SUBRA_RESOURCE_MARKER} ${SUBRA_ARTWORK_FILES} ${SUBRA_MANUAL_PDF})

# subra_copy_resources(<target> DESTINATION <folder> FILES <files...> DEPENDS <targets...>)
# A target, built by default, that copies the files into the folder once the targets that make
# them are built. Bundles usually pass ${SUBRA_BUNDLE_RESOURCES} and subra_bundle_resources.
function(subra_copy_resources target)
  cmake_parse_arguments(ARG "" "DESTINATION" "FILES;DEPENDS" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_DESTINATION}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_FILES} "${ARG_DESTINATION}/"
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARG_FILES} ${ARG_DEPENDS}
    COMMENT "Copying resources into ${ARG_DESTINATION}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
endfunction()
