# Core: the folder listing, the pure part of a drop, program launches and the installed applications.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DesktopApps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DropCollector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderListing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramLauncher.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    # The file list's filling, commands and drops; shell helpers: open with, the program chooser, file properties.
    ${CMAKE_CURRENT_LIST_DIR}/FileListController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePropertiesDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramChooserDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellActions.cpp
  )
endif()
