// GlavenSetup: the installer when its own file carries a package, the package builder otherwise.
#include "installer/setup_front.h"

int main(int argc, char** argv) { return RunGlavenSetup(argc, argv); }
