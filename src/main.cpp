// The program entry.
#include "app/win_main.h"
#include "platform/process_setup.h"

int main() {
    platform::SetUpProcess();
    return WinMain();
}
