// The reader of the CW texts file, on any file: it never fails, fills only the slots 1..20 from
// the file (each within its 20 characters, taken from the line that names it) and sets the fixed
// ones.
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "keyer/texts_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cwlog;
  using namespace cwlog::fuzz;
  if (size > 8192) return 0;
  std::string text = AsText(data, size);
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    TextsLine parsed = ParseTextsLine(line);
    Check(parsed.slot >= 0 && parsed.slot <= 20, "slot 0..20");
    Check(parsed.text.size() <= 20, "a text of at most 20 characters");
    if (parsed.slot != 0) {
      Check(parsed.text.data() >= line.data() &&
                parsed.text.data() + parsed.text.size() <= line.data() + line.size(),
            "the text comes from its line");
    }
    start = end + 1;
  }
  SimMachine sim;
  WriteFile(sim, std::string(kTextsFileName), text);
  Program program(sim);
  LoadMessageTexts(program);
  const auto& slots = program.state.keyer.messageTexts;
  Check(slots[21].str() == "TU $" && slots[22].str() == "TU #", "the fixed slots are set");
  Check(slots[25].str() == (slots[5].str() + " " + slots[2].str()).substr(0, 20),
        "slot 25 is F5 and F2");
  return 0;
}
