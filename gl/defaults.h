// The state defaults a freshly created context starts from.
#pragma once

// Sets every default of current_context, mostly by calling the library's own commands so their
// GS writes happen as they would for the application. Called only by create_context.
void reset_state();
