# Bookmarks: the record rules, and the window's
# bookmark commands and menus.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MarkRecord.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BookmarkController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BookmarkMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConfirmMarkDialog.cpp
  )
endif()
