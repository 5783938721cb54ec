; DLLSAMP.ASM - a DLL with one exported function written in assembler.
;
;   ULONG APIENTRY SumBytes(PBYTE pb, ULONG cb);
;
; returns the sum of cb bytes at pb.

        .386
        .model flat, syscall

        .code
        public  SumBytes
SumBytes proc   pb:dword, cb:dword
        push    esi
        mov     esi, pb
        mov     ecx, cb
        xor     eax, eax
        xor     edx, edx
        jecxz   done
next:   mov     dl, [esi]
        add     eax, edx
        inc     esi
        loop    next
done:   pop     esi
        ret
SumBytes endp
        end
