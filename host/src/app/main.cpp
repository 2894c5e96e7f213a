/*
 * Passes the arguments on and exits with the status run returns.
 */
#include "app/run.hpp"

int main(int argc, char** argv) { return orvane::app::run(argc, argv); }
