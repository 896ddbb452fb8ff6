// The program that makes the precompiled header the test programs share
// (tests/CMakeLists.txt): a program that links what they link and compiles as they do.
int main() { return 0; }
