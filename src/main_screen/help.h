// The help panel on the right of the main screen, scrolled with PgUp and PgDn from `helpTopLine`.
#pragma once

namespace cwlog {

class Program;

// Not built yet: shows nothing.
void ShowHelp(Program& program);

}  // namespace cwlog
