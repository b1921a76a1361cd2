# A second, separate implementation of placement and the HPGL writer, used to produce the
# random-job fixture: python3 make_random_jobs.py 400 random_jobs.txt
import math, random, sys
PI=math.pi
I32MIN=-2**31
def trunc(x): return int(math.trunc(x))
def div(a,b):
    q=abs(a)//abs(b)
    return q if (a>=0)==(b>=0) else -q
def segangle(x1,y1,x2,y2):
    dx=x2-x1; dy=y2-y1
    if dx==0: return PI/2 if dy>0 else -PI/2
    if dy==0: return 0.0 if dx>0 else PI
    a=math.atan(abs(dy/dx))
    if dx>0 and dy>0: return a
    if dx<0 and dy>0: return PI-a
    if dx>0 and dy<0: return -a
    return a-PI
def seglen(x1,y1,x2,y2):
    dx=(x2-x1)/10000; dy=(y2-y1)/10000
    return trunc(math.sqrt(dx*dx+dy*dy)*10000)
C=0.5235987755982989

def rects(recs):
    out=[]
    for P in recs:
        if not P: out.append((2147483647,-2147483647,2147483647,-2147483647)); continue
        xs=[p[0] for p in P]; ys=[p[1] for p in P]
        out.append((min(xs),max(xs),min(ys),max(ys)))
    return out

def run(recs,p):
    # JobRect as dict L,T,R,B
    rs=rects(recs)
    L,T,R,B=2147483647,-2147483647,-2147483647,2147483647
    for (l,r,b,t) in rs: L=min(L,l);R=max(R,r);B=min(B,b);T=max(T,t)
    ws,hs=p['ws'],p['hs']
    new=[]
    for P in recs:
        Q=[]
        for x,y in P:
            X=trunc((R-x)*ws/100) if p['mirror'] else trunc((x-L)*ws/100)
            Y=trunc((y-B)*hs/100)
            Q.append((X,Y))
        new.append(Q)
    recs=new
    # second rect from origin seed
    rs=rects(recs)
    L,T,R,B=0,I32MIN,I32MIN,0
    for (l,r,b,t) in rs: L=min(L,l);R=max(R,r);B=min(B,b);T=max(T,t)
    if R<L or T<B: R=0; T=0
    K=trunc(p['knife']*10000); m=K+1000
    sx,sy=p['shiftx'],p['shifty']
    new=[]
    for P in recs:
        if p['rotate']: new.append([(y+sy+m, R+sx-x+m) for x,y in P])
        else: new.append([(x+sx+m,y+sy+m) for x,y in P])
    recs=new
    if p['rotate']: R,T=T+sy+m, R+sx+m
    else: T,R=T+sy+m, R+sx+m
    # scale compensation
    s_=p['sy'] if p['rotate'] else p['sx']; t_=p['sx'] if p['rotate'] else p['sy']
    recs=[[(trunc(x*s_/100),trunc(y*t_/100)) for x,y in P] for P in recs]
    return write(recs,p,R,T)

class St: pass
def write(recs,p,R,T):
    out=[]; st=St(); st.startpd=True; st.lastx=-1; st.lasty=-1; st.apu=True
    st.cut=0.0; st.llx=0.0; st.lly=0.0
    st.ka=0.0 if p['angle']==1 else PI/2
    def line(t): out.append(t+"\r\n")
    def wp(x,y,pd):
        if p['logs']:
            px=x/10000; py=y/10000
            if pd:
                dx=px-st.llx; dy=py-st.lly; st.cut+=math.sqrt(dx*dx+dy*dy)
            st.llx=px; st.lly=py
        X=div(x,250); Y=div(y,250)
        if not p['ocpc']:
            line((p['PD'] if pd else p['PU'])+str(X)+p['DEV']+str(Y)+p['TERM'])
        elif pd:
            line((p['PD'] if st.startpd else p['DEV'])+str(X)+p['DEV']+str(Y)); st.startpd=False
        else:
            line(p['TERM']+p['PU']+str(X)+p['DEV']+str(Y)+p['TERM']); st.startpd=True
    def move(x,y):
        ko=p['knife']
        if ko>0:
            r=ko*10000-1800
            if r<100: r=100
            x+=trunc(r*math.cos(st.ka)); y+=trunc(r*math.sin(st.ka))
        wp(x,y,False); st.apu=True
    def turn(x,y,ia,oa,sl):
        ko=p['knife']
        e=trunc(ko*10000)
        if st.apu:
            st.apu=False; e=e-1800
            if e<100: e=100
        if ia==oa: return
        if ia<0: ia+=2*PI
        if oa<0: oa+=2*PI
        d=oa-ia
        if d>PI: d-=2*PI
        if d<-PI: d+=2*PI
        if abs(d)<C: return
        step=(1 if d>0 else -1)*PI/6
        h=ia+step; t=PI/6
        lx=div(x+trunc(e*math.cos(ia)),250); ly=div(y+trunc(e*math.sin(ia)),250)
        if not abs(d)>C and sl<=20000: return
        while abs(d)-PI/6>t:
            u=x+trunc(e*math.cos(h)); w=y+trunc(e*math.sin(h))
            if (div(u,250),div(w,250))!=(lx,ly):
                wp(u,w,True); lx,ly=div(u,250),div(w,250)
            h+=step; t+=PI/6
        Kf=ko*10000
        wp(x+trunc(Kf*math.cos(oa)),y+trunc(Kf*math.sin(oa)),True)
    crop=p['crop']==1
    pre=''
    if crop:
        pre='\x1b\x45\x1b%-12345X@PJL RESET\n@PJL DO CROPMARK '+'200,200,'+str(div(R,250)-404)+','+str(div(T,250)-404)+',4'+'\n@PJL ENTER LANGUAGE = CAMMGL3\n\x03;'
        zr=R/10000-6; zt=T/10000-6
    if p['IN']: line(p['IN']+p['TERM'])
    ko=p['knife']; Kf=ko*10000
    for P in recs:
        if len(P)<2: continue
        if crop:
            xs=[q[0] for q in P]; ys=[q[1] for q in P]
            cx=(min(xs)+(max(xs)-min(xs))/2)/10000; cy=(min(ys)+(max(ys)-min(ys))/2)/10000
            if (cx<6 or cx>zr) and (cy<6 or cy>zt): continue
        for ps in range(p['passes']):
            if P[0]!=(st.lastx,st.lasty): move(*P[0])
            for i in range(1,len(P)):
                if ko>0:
                    a=segangle(*P[i-2],*P[i-1]) if i>=2 else st.ka
                    d=segangle(*P[i-1],*P[i]); Ln=seglen(*P[i-1],*P[i])
                    if div(Ln,250)>4 and not (i>=2 and div(seglen(*P[i-2],*P[i-1]),250)<=4):
                        turn(P[i-1][0],P[i-1][1],a,d,Ln)
                    wp(P[i][0]+trunc(Kf*math.cos(d)),P[i][1]+trunc(Kf*math.sin(d)),True)
                else:
                    wp(P[i][0],P[i][1],True)
            st.lastx,st.lasty=P[-1]
            a=segangle(*P[-2],*P[-1])
            if a<0: a+=2*PI
            st.ka=a
    x=y=0
    if p['rolldown']:
        if p['rotate']: x=p['rdv']*10000+R
        else: y=p['rdv']*10000+T
    wp(x,y,False)
    if p['dots']: wp(x,y,True)
    line((p['TERM'] if p['ocpc'] else '')+p['PU']+p['TERM'])
    if p['END']: line(p['END'])
    text=pre+''.join(out)
    if crop: text+='\n\x1b%-12345X@PJL RESET\n@PJL ENTER LANGUAGE = RESET\n'
    return text, st.cut

CMDS=[('IN;','PU','PD','',',',';'),('IN;','PU','PD','',' ',';'),('','U','D','@END',':','')]
def randjob(rng):
    p={}
    p['ocpc']=rng.random()<0.4
    p['knife']=rng.choice([0.0,0.0,0.05,0.1,0.18,0.25,0.5,1.0,round(rng.uniform(0,1),3)])
    p['rotate']=rng.random()<0.5
    p['mirror']=rng.random()<0.3
    p['ws']=rng.choice([100.0,100.0,50.0,33.3,150.0,round(rng.uniform(10,200),2)])
    p['hs']=rng.choice([100.0,p['ws'],77.7,round(rng.uniform(10,200),2)])
    p['shiftx']=rng.choice([0,0,rng.randint(0,20000000),-rng.randint(0,5000)])
    p['shifty']=rng.choice([0,0,rng.randint(0,20000000),-rng.randint(0,5000)])
    p['passes']=rng.choice([1,1,1,2,3])
    p['angle']=rng.choice([0,1,2])
    p['rolldown']=rng.random()<0.3
    p['rdv']=rng.randint(0,1000)
    p['dots']=rng.random()<0.3
    p['crop']=1 if rng.random()<0.15 else 0
    p['sx']=rng.choice([100.0,round(rng.uniform(50,200),3)])
    p['sy']=rng.choice([100.0,p['sx'],round(rng.uniform(50,200),3)])
    p['logs']=rng.random()<0.5
    cmd=rng.choice(CMDS)
    if p['crop']:
        p['rotate']=False; p['ocpc']=False; cmd=('IN;EC0;','PU','PD','!PG;!PG-20;',',',';')
    p['IN'],p['PU'],p['PD'],p['END'],p['DEV'],p['TERM']=cmd
    recs=[]
    prev_end=None
    for _ in range(rng.randint(0,5)):
        n=rng.choice([1,2,3,4,6,9])
        if prev_end and rng.random()<0.3: pts=[prev_end]
        else: pts=[(rng.randint(-500000,3000000),rng.randint(-500000,3000000))]
        for k in range(n-1):
            x,y=pts[-1]
            mode=rng.random()
            if mode<0.15: step=rng.randint(0,1200); ang=rng.uniform(0,2*PI)
            elif mode<0.35: step=rng.randint(1000,300000); ang=rng.choice([0,PI/2,PI,-PI/2,PI/6,PI/3])
            else: step=rng.randint(1000,500000); ang=rng.uniform(0,2*PI)
            pts.append((x+trunc(step*math.cos(ang)),y+trunc(step*math.sin(ang))))
        if n>=3 and rng.random()<0.4: pts.append(pts[0])
        recs.append(pts); prev_end=pts[-1]
    return recs,p

def hexs(s): return s.encode('latin-1').hex() or '-'
rng=random.Random(20261222)
N=int(sys.argv[1]); out=open(sys.argv[2],'wb')
for j in range(N):
    recs,p=randjob(rng)
    text,cut=run(recs,p)
    keys=['ocpc','knife','rotate','mirror','ws','hs','shiftx','shifty','passes','angle','rolldown','rdv','dots','crop','sx','sy','logs']
    vals=[]
    for k in keys:
        v=p[k]
        if isinstance(v,bool): v=int(v)
        vals.append(repr(v) if isinstance(v,float) else str(v))
    hdr='job %d\nparams %s\ncmds %s\n'%(j,' '.join(vals),' '.join(hexs(p[k]) for k in ['IN','PU','PD','END','DEV','TERM']))
    for P in recs: hdr+='path %d %s\n'%(len(P),' '.join('%d %d'%q for q in P))
    hdr+='cut %s\nexpect %d\n'%(repr(cut),len(text.encode('latin-1')))
    out.write(hdr.encode()+text.encode('latin-1')+b'\n')
