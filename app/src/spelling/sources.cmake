# Spelling: Hunspell dictionaries by language, and the misspelled words of a
# story.
list(APPEND PACKAGE_SOURCES
  src/spelling/misspelled_words.cpp
  src/spelling/spell_checker.cpp)
list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_hunspell)
