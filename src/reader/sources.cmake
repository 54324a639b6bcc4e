# Page painting, the page view, and the session of the open book with its reading state (its bookmark list).
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BookmarkList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MarkCaptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReaderSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShownText.cpp
)
# Drawing a page and the page list's rows.
target_sources(pagelark_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BookmarkGlyphOverlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaperInk.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AutoScroller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EncodingMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenStatus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineWidthFitter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageListView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageRelayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageTurner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueLabel.cpp
  )
endif()
