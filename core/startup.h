#pragma once
// What the program folder must hold before the data module connects.

namespace startup {

// Makes data/ (and the other folders beside the program) when missing, and the default
// databases when they are not there yet.
void prepareDataFolder();

} // namespace startup
