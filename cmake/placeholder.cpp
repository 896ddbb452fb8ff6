// Compiled into a subsystem library that has no sources of its own yet.
namespace { [[maybe_unused]] constexpr int jxcPlaceholder = 0; }
