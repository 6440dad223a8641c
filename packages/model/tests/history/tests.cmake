brisle_test(model_history_tests
  SOURCES
    tests/history/draft_test.cpp
    tests/history/patch_test.cpp
    tests/history/random_edits_test.cpp
    tests/history/undo_history_test.cpp
    tests/history/edit_session_test.cpp
  DEPS brisle::model)
