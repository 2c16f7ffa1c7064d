// Linked against a single layer with all its objects kept; never run.
int main() { return 0; }
