// One catalogue entry: the pack it belongs to and the category text.
#pragma once
#include <string>

class PhraseData {
  public:
    PhraseData(std::string new_category, std::string new_phrase)
        : category(std::move(new_category)), phrase(std::move(new_phrase)) {}

    std::string category;
    std::string phrase;
};
