/* The cheapest start there is here: a static program that does nothing. */
int main(void) { return 0; }
