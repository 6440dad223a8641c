// brisle-cli: the headless front door to the core. Every sub-command lives in
// src/commands/ and registers itself; this file only dispatches.

#include <exception>
#include <iostream>
#include <new>

#include "command_registry.h"

namespace {

void printHelp(std::ostream& out) {
  out << "Usage: brisle-cli COMMAND [ARGS...]\n\nCommands:\n";
  // Lists whatever has registered itself, so a new command needs no change here.
  for (const auto& command : brisle::cli::CommandRegistry::all()) {
    out << "  " << command.usage << "\n      " << command.summary << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brisle::cli;
  if (argc < 2) {
    printHelp(std::cerr);
    return EXIT_USAGE;
  }
  std::string name = argv[1];
  // Tested ahead of the registry, so a command registered under one of these names could not be
  // reached.
  if (name == "help" || name == "--help" || name == "-h") {
    printHelp(std::cout);
    return EXIT_OK;
  }
  const CommandSpec* command = CommandRegistry::find(name);
  if (!command) {
    std::cerr << "brisle-cli: unknown command \"" << name << "\"\n";
    printHelp(std::cerr);
    return EXIT_USAGE;
  }
  // Skips the program and command names: for "brisle-cli pages a.bdtp" args holds just "a.bdtp".
  CommandContext context{{argv + 2, argv + argc}, std::cout, std::cerr};
  try {
    return command->run(context);
  } catch (const std::bad_alloc&) {
    // Caught before std::exception, its base class, which would otherwise take it and print only
    // what().
    std::cerr << "brisle-cli " << name << ": there is not enough memory to finish.\n";
    return EXIT_FAILURE_STATUS;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
}
