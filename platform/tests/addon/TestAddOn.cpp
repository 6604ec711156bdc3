// A small add-on for the tests of the image functions: one function and
// one datum, with C names.
extern "C" {

__attribute__((visibility("default"))) int zu_test_answer(int x)
{
  return x * 2 + 1;
}

__attribute__((visibility("default"))) int zu_test_datum = 42;

}
