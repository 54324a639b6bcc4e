# Reading aloud: sentences, the engine's interface and the reading; the voice; the window's side.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BookSentences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SentenceSplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeechEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeechReader.cpp
)
target_sources(pagelark_voice PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EspeakSynth.cpp
)
# The sentence being spoken drawn over the pages.
target_sources(pagelark_drawing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SpokenSentenceOverlay.cpp
)
if(PAGELARK_BUILD_GUI)
  target_sources(pagelark_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EspeakSpeechEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpeechController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpeechEngines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpeechTab.cpp
  )
endif()
