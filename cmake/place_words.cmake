# cmake -DIN=<words.json> -DOUT=<file> -DURL_FILE=<file holding the address> -P place_words.cmake
# Copies the shipped list with its "gasUrl" set to the configured address.
file(READ "${IN}" text)
file(READ "${URL_FILE}" gas_url)

string(REGEX MATCHALL "\"gasUrl\": \"[^\"]*\"" found "${text}")
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${IN} must hold exactly one \"gasUrl\" text member, found ${count}")
endif()
string(REPLACE "${found}" "\"gasUrl\": \"${gas_url}\"" text "${text}")

string(JSON written ERROR_VARIABLE error GET "${text}" gasUrl)
if(error OR NOT written STREQUAL gas_url)
  message(FATAL_ERROR "could not write the address into ${OUT}: ${error}")
endif()
file(WRITE "${OUT}" "${text}")
