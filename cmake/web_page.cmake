# The browser build's game: the room server stand-in, the runtime's browser parts and the page in page/.
add_library(rooms_embedded ${PROJECT_SOURCE_DIR}/server/embedded_server_browser.cpp)
target_include_directories(rooms_embedded PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(rooms_embedded PUBLIC rt_net)

# The runtime's browser variants of its frame loop (the browser calls each frame) in place of the blocking one.
get_target_property(app_sources rt_app SOURCES)
list(REMOVE_ITEM app_sources window_loop.cpp)
set_target_properties(rt_app PROPERTIES SOURCES "${app_sources}")
target_sources(rt_app PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/web/window_loop_browser.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/web/page_hooks.cpp)

# SDL2 built without emscripten's port calls these from its JavaScript (a "$" in a link flag would not survive).
file(WRITE ${CMAKE_BINARY_DIR}/library_funcs.json "[\"\$autoResumeAudioContext\", \"\$dynCall\"]\n")
set(page_dir ${CMAKE_BINARY_DIR}/page)
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set_target_properties(runfire PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_dir})
target_link_options(runfire PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -sFORCE_FILESYSTEM=1 -sMODULARIZE=0
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json
    "SHELL:-s EXPORTED_FUNCTIONS=[\"_main\",\"_rt_page_state\",\"_rt_page_set_hidden\"]"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[\"ccall\",\"UTF8ToString\",\"FS\",\"ENV\"]"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/platform/web/store.js"
    "SHELL:--preload-file ${RUNFIRE_CONTENT_DIR}@/content"
    "SHELL:--preload-file ${font}@${font}")
set_property(TARGET runfire APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/store.js)

add_custom_target(runfire_page ALL
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${page_dir}/index.html
    DEPENDS runfire ${PROJECT_SOURCE_DIR}/web/index.html
    COMMENT "The page in ${page_dir}")
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${RUNFIRE_CONTENT_DIR}/*)
set_property(TARGET runfire APPEND PROPERTY LINK_DEPENDS ${content_files})
