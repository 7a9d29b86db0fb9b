/*
 * Runs zdc with the process arguments and the standard streams.
 */
#include "cli/zdc_app.h"

#include <iostream>

int main(int argc, char** argv) {
    return kvr::cli::RunZdc(argc, argv, std::cout, std::cerr);
}
