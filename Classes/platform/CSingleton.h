// A process-wide instance of T, made with new on the first getInstance() and never freed.
// T may keep its constructor private and befriend CSingleton<T>.
#pragma once

template <typename T>
class CSingleton {
public:
    static T* getInstance() {
        if (!m_this) m_this = new T();
        return m_this;
    }

protected:
    CSingleton() = default;
    static T* m_this;
};

template <typename T>
T* CSingleton<T>::m_this = nullptr;
