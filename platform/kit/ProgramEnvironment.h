#pragma once

#include <string>
#include <vector>

namespace kit {

// The program sets a few variables of its environment for its own libraries (the toolkit's buses,
// its platform); the programs it starts get the environment as the user gave it, each of those
// as it was given, or unset where it was not. Set them here, before any thread that reads the
// environment starts.
void setOwnVariable(const std::string& name, const std::string& value);

// The environment as the user gave it, one "NAME=value" an entry: the program's own now, with
// every variable set through setOwnVariable put back as it was given.
std::vector<std::string> givenEnvironment();

}  // namespace kit
