/*
 * Puts Enter (13) and Esc (27) in front of the caller's letters and leaves the asking to
 * AskLetter.
 */
#include "viewer/choice_prompt.h"

#include <string>

#include "viewer/prompts.h"

namespace tome {

uint8_t AskChoice(ViewerState& v, std::string_view question, uint8_t offered,
                  std::string_view letters, const std::function<void()>& under) {
  return AskLetter(v, question, offered, "\r\x1B" + std::string(letters), under);
}

}  // namespace tome
