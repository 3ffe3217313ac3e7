#include "shell/skelmar.h"

int main(int argc, char** argv) { return skelmar::RunProgram(argc, argv); }
