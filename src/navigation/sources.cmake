# Finding one's way in a book: chapter headings, search, go-to; the window's side of them.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChapterDetector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChapterIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChapterListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChapterRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GoToTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HitList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HitScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JumpHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManualChapters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationWorkers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchResultModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextSearch.cpp
)
# The search hit drawn over the pages.
target_sources(pagelark_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SearchHitOverlay.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ChapterRulesTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FindBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GoToDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NavigationController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RichTextDelegate.cpp
  )
endif()
