# SPDX-License-Identifier: MIT
# subra_read_identity(<header> <prefix>)
# Reads every `static constexpr const char* kField = "value";` line of <header> and sets
# <prefix>_<Field> to its value in the caller's scope, so the plugin's identity is written once,
# in C++, and the build (project version, bundle Info.plist) takes it from there. A change of
# the header reconfigures the build.
function(subra_read_identity header prefix)
  file(READ "${header}" text)
  string(REGEX MATCHALL "constexpr const char\\* k[A-Za-z0-9]+ = \"[^\"]*\"" fields "${text}")
  if(NOT fields)
    message(FATAL_ERROR "${header}: no identity fields found")
  endif()
  foreach(field IN LISTS fields)
    string(REGEX REPLACE ".* k([A-Za-z0-9]+) = \"([^\"]*)\"" "\\1" name "${field}")
    string(REGEX REPLACE ".* k([A-Za-z0-9]+) = \"([^\"]*)\"" "\\2" value "${field}")
    set(${prefix}_${name} "${value}" PARENT_SCOPE)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
endfunction()
