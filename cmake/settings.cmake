# Fixed addresses and keys, compiled into one generated header. The defaults
# point at the local stand-in backend started by scripts/run.
set(ORVANE_DEMO_ORIGIN "http://127.0.0.1:8765" CACHE STRING "Origin of the local stand-in backend")
set(ORVANE_DEFAULT_SERVER "${ORVANE_DEMO_ORIGIN}/" CACHE STRING "Server base address used before one is stored")
set(ORVANE_SERVER_LIST_URL "${ORVANE_DEMO_ORIGIN}/domains.txt" CACHE STRING "Address of the candidate server list")
set(ORVANE_EXTRA_SERVER_1 "${ORVANE_DEMO_ORIGIN}/" CACHE STRING "First further candidate server address")
set(ORVANE_EXTRA_SERVER_2 "${ORVANE_DEMO_ORIGIN}/" CACHE STRING "Second further candidate server address")
set(ORVANE_PROBE_URL "${ORVANE_DEMO_ORIGIN}/probe" CACHE STRING "Connectivity probe address (answers 200 when online)")
set(ORVANE_CHAT_ACCESS_TOKEN "demo-chat-access-token" CACHE STRING "Access token sent to the chat server")
set(ORVANE_MATERIAL_ICONS_FONT "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "TrueType file of the packaged Material Icons font")

configure_file(${CMAKE_SOURCE_DIR}/cmake/app_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/app_settings.h @ONLY)
