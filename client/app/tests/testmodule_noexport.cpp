// A library in the Modules folder that is no module: it lacks LoadModule.
extern "C" __attribute__((visibility("default"))) int NotAModule()
{
    return 1;
}
