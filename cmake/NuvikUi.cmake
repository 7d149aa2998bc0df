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

  # Each build setting that is given reaches the pages as VITE_ followed by its name.
  set(ui_env "NUVIK_DIST=${dist}")
  foreach(setting NUVIK_HTTP_BASE NUVIK_WS_URL NUVIK_REQUEST_TIME_LIMIT_MS NUVIK_FILE_TIME_LIMIT_MS)
    if(${setting})
      list(APPEND ui_env "VITE_${setting}=${${setting}}")
    endif()
  endforeach()
  # The build's settings as a file of their own, so that changing one builds the pages again.
  set(ui_env_file "${CMAKE_CURRENT_BINARY_DIR}/ui-build-settings.txt")
  string(REPLACE ";" "\n" ui_env_lines "${ui_env}")
  file(CONFIGURE OUTPUT "${ui_env_file}" CONTENT "${ui_env_lines}\n")

  add_custom_command(
    OUTPUT "${dist}/index.html"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${dist}"
    COMMAND ${CMAKE_COMMAND} -E env ${ui_env} ${NUVIK_NPX} --no-install vite build --logLevel warn
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    DEPENDS ${ui_inputs} "${ui_env_file}" "${PROJECT_SOURCE_DIR}/vite.config.ts"
      "${PROJECT_SOURCE_DIR}/package-lock.json"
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
