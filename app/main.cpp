#include "app/driver/driver.h"

int main(int argc, char** argv) {
    return robot_game::run(argc, argv);
}
