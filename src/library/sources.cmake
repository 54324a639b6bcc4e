target_sources(pagelark_core PRIVATE
  # Shell helpers: program launches and the installed desktop applications.
  ${CMAKE_CURRENT_LIST_DIR}/DesktopApps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramLauncher.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    # Shell helpers: open with, the program chooser, file properties.
    ${CMAKE_CURRENT_LIST_DIR}/FilePropertiesDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramChooserDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellActions.cpp
  )
endif()
