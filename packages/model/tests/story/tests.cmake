brisle_test(model_story_tests
  SOURCES
    tests/story/formatting_test.cpp
    tests/story/paragraph_lists_test.cpp
    tests/story/text_boundaries_test.cpp
    tests/story/text_edits_test.cpp
  DEPS brisle::model)
