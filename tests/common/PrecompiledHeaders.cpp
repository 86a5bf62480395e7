// The program that the test binaries' precompiled headers are made with; never run.
int main()
{
    return 0;
}
