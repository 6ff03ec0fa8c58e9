# SPDX-License-Identifier: MIT
# The site in build-web/site/: the engine as an ES module with its .wasm beside it, and the page
# bundled from its TypeScript. The page's npm packages come from web/page/package-lock.json
# (scripts/deps --test installs them with npm ci).
add_executable(pid_web_module engine/Bindings.cpp)
target_link_libraries(pid_web_module PRIVATE pid_web_engine pid_build_options)
set_target_properties(pid_web_module PROPERTIES OUTPUT_NAME engine SUFFIX .mjs
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web-engine)
# One module for the page and its workers; no threads, so no cross-origin isolation is needed.
target_link_options(pid_web_module PRIVATE --bind -fexceptions -sMODULARIZE=1 -sEXPORT_ES6=1
  -sEXPORT_NAME=createEngine -sENVIRONMENT=web,worker -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  -sDYNAMIC_EXECUTION=0)

set(pid_site_dir ${CMAKE_BINARY_DIR}/site)
set(pid_page_dir ${CMAKE_CURRENT_SOURCE_DIR}/page)
file(GLOB pid_page_sources CONFIGURE_DEPENDS ${pid_page_dir}/src/*.ts ${pid_page_dir}/static/*)
find_program(PID_NODE node REQUIRED)
add_custom_command(OUTPUT ${pid_site_dir}/index.html
  COMMAND ${PID_NODE} ${pid_page_dir}/build.mjs --out ${pid_site_dir}
    --engine $<TARGET_FILE_DIR:pid_web_module>
    --translations ${PROJECT_SOURCE_DIR}/ui/look/translations/pid-regulator_en.ts
    --translations ${pid_page_dir}/translations/page_en.ts
  DEPENDS pid_web_module ${pid_page_sources} ${pid_page_dir}/build.mjs
    ${PROJECT_SOURCE_DIR}/ui/look/translations/pid-regulator_en.ts
    ${pid_page_dir}/translations/page_en.ts
  COMMENT "Building the web page into ${pid_site_dir}"
  VERBATIM)
add_custom_target(pid_site ALL DEPENDS ${pid_site_dir}/index.html)
