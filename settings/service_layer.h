#pragma once
// What a program does before it loads the boot scene so that the start-up
// sequence finds every layer up to the settings: the component types of the
// engine, core, back-end and settings layers registered for scenes, the
// back-end client and the settings manager installed in the bootstrap, and the
// settings document filed as a back-end record type.

namespace SVGameSettings {

class ServiceLayer {
public:
    // Safe to call again (each registration replaces its earlier one); a
    // reset of the run drops what it installed, so tests call it per test.
    static void Install();
};

}  // namespace SVGameSettings
