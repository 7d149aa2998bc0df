# Builds the user interface with Vite into <build>/dist and turns it into the embedded-file table.
# Call from the directory whose target compiles the generated source.

find_program(NUVIK_NPX npx REQUIRED)

function(nuvik_embedded_ui_source out_var)
  set(dist "${CMAKE_BINARY_DIR}/dist")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/embedded_files.cpp")
  file(GLOB_RECURSE ui_inputs CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/ui/*.ts" "${PROJECT_SOURCE_DIR}/ui/*.tsx" "${PROJECT_SOURCE_DIR}/ui/*.json"
    "${PROJECT_SOURCE_DIR}/assets/*")
  list(FILTER ui_inputs EXCLUDE REGEX "\\.test\\.tsx?$|/ui/testing/")

  set(ui_env "NUVIK_DIST=${dist}")
  if(NUVIK_HTTP_BASE)
    list(APPEND ui_env "VITE_NUVIK_HTTP_BASE=${NUVIK_HTTP_BASE}")
  endif()
  if(NUVIK_WS_URL)
    list(APPEND ui_env "VITE_NUVIK_WS_URL=${NUVIK_WS_URL}")
  endif()

  add_custom_command(
    OUTPUT "${dist}/index.html"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${dist}"
    COMMAND ${CMAKE_COMMAND} -E env ${ui_env} ${NUVIK_NPX} --no-install vite build --logLevel warn
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    DEPENDS ${ui_inputs} "${PROJECT_SOURCE_DIR}/vite.config.ts" "${PROJECT_SOURCE_DIR}/package-lock.json"
    COMMENT "Building the user interface"
    VERBATIM)

  add_custom_command(
    OUTPUT "${generated}"
    COMMAND nuvik-embed "${dist}" "${generated}"
    DEPENDS nuvik-embed "${dist}/index.html"
    COMMENT "Embedding the user interface"
    VERBATIM)

  set(${out_var} "${generated}" PARENT_SCOPE)
endfunction()
