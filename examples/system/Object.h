// A tiny "system" kit that the example project builds on. Scan it into its
// own library (system.zul) and chain the project library to it.
#ifndef EXAMPLE_OBJECT_H
#define EXAMPLE_OBJECT_H

class Archive;

class Object {
public:
  Object();
  virtual ~Object();

  virtual const char* ClassName() const;
  virtual int Store(Archive* into, bool deep = true) const;

protected:
  int fReferences;

private:
  unsigned long fFlags;
};

#endif
