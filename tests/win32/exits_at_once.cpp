// Started by the login-entry test from a folder past MAX_PATH: ends at once
// with a status of its own, so that the test knows it ran.
int main() { return 7; }
