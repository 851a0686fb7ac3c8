#include <cstdio>
int main() { std::puts("zelk 0.1.0"); return 0; }
