# nlohmann/json is header-only: the cross build uses the build machine's copy
# through a folder that holds nothing else, so no glibc header is ever seen.
set(_json_include ${CMAKE_BINARY_DIR}/host-json/include)
if(NOT EXISTS ${_json_include}/nlohmann/json.hpp)
  if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found (package nlohmann-json3-dev)")
  endif()
  file(MAKE_DIRECTORY ${_json_include})
  file(CREATE_LINK /usr/include/nlohmann ${_json_include}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_json_include})
