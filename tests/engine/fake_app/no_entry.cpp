// A loadable library without the application's entry function.
extern "C" __attribute__((visibility("default"))) int not_an_entry() {
  return 0;
}
