int c_host_placeholder;
