# The composition root: the reader window, its layout, the room it gives the pages, and the options
# command and dialog, the one folder that includes the widgets of several features.
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AboutDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsCommand.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReaderWindowUi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShortcutsDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TFrmPagelark.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowRoom.cpp
  )
endif()
