# The settings store, the text font's measures and the bitmaps every page shares.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsStore.cpp
)
# The text font's measures and the bitmaps every page shares.
target_sources(pagelark_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageSheet.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClampingSpinBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColorSwatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FontDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineSpaceDialog.cpp
  )
endif()
