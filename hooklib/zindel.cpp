// Zindel: the desktop input library. Its hooks arrive with the desktop input work.
namespace zindel {
int Version() { return 1; }
}
