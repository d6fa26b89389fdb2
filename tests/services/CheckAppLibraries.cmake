# Fails when the app's executable needs one of the services' libraries
# (libshumate, libsoup, GeoClue, GStreamer, libcurl) to start: those belong to
# the services module, which the app loads when a screen first asks.
#
#   cmake -DREADELF=readelf -DAPP=build/app/vantelo -P CheckAppLibraries.cmake
execute_process(COMMAND ${READELF} -d ${APP}
  OUTPUT_VARIABLE dynamic ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${APP}: ${problem}")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]*)\\]" "\\1" library "${entry}")
  list(APPEND needed ${library})
endforeach()
# A list that misses GTK itself was not read right: the check would pass for nothing.
if(NOT needed MATCHES "libgtk-4")
  message(FATAL_ERROR "No GTK among the libraries ${APP} needs (${needed}): the dynamic section was not read")
endif()

set(unwanted "")
foreach(library IN LISTS needed)
  if(library MATCHES "^lib(shumate|soup|geoclue|gst|curl)")
    list(APPEND unwanted ${library})
  endif()
endforeach()
if(unwanted)
  list(JOIN unwanted ", " unwanted)
  message(FATAL_ERROR "${APP} needs ${unwanted} at start; code over those libraries belongs in the services module")
endif()
list(LENGTH needed count)
message(STATUS "${APP} needs ${count} libraries, none of the services'")
