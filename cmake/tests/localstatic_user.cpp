int &probeState();

__attribute__((visibility("default"))) int probeUser()
{
    return ++probeState();
}
